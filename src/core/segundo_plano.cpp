/*
 * Returns free heap memory to the system through glibc's malloc_trim.
 */
#include "core/segundo_plano.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void devolverMemoriaLibre()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
