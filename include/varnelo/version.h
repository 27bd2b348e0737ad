/* The release of the libraries these headers belong to. The soname of each library
 * carries the major number: a host built against 1.x loads any libFitCore.so.1. */
#ifndef VARNELO_VERSION_H
#define VARNELO_VERSION_H

#define VARNELO_VERSION_MAJOR 1
#define VARNELO_VERSION_MINOR 0
#define VARNELO_VERSION_PATCH 0

#endif
