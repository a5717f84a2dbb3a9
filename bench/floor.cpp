/* The floor of the benchmark: a C++ program that starts and ends at once,
 * built by bench/run.sh with g++ -O2 and the default linking. */
int main()
{
    return 0;
}
