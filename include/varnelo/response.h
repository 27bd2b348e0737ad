/* The response parameter of the exports: char** for a host. A library's own C++ sources
 * define VARNELO_OWN_SOURCE before including their header and see it as char*&, the same
 * ABI, so that the compiler holds their definitions to the declarations hosts read. */
#ifndef VARNELO_RESPONSE_H
#define VARNELO_RESPONSE_H

#if defined(__cplusplus) && defined(VARNELO_OWN_SOURCE)
#define VARNELO_RESPONSE char*&
#else
#define VARNELO_RESPONSE char**
#endif

#endif
