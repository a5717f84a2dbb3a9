/* The floor of the benchmark: a program of the same build that starts,
 * links the same library, and ends at once. */
int main()
{
    return 0;
}
