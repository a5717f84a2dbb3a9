/*
 * Builds message strings in a stack buffer, where vsnprintf cuts and terminates long text.
 */
#include "analysis/util.h"

#include <stdarg.h>
#include <stdio.h>

std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list values;

    va_start(values, fmt);
    vsnprintf(buf, sizeof buf, fmt, values);
    va_end(values);
    return buf;
}
