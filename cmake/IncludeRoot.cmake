# Includes are written from the tree's root ("AidLink/BLE/BleFactory.h"). A target sees only the
# folders it names: each gets an include root in the build tree holding links to just those
# source folders or headers, so "AidLink/..." resolves only where a target asks for it.
set(VARNELO_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)
# Links are made anew on every configure, so a folder a target no longer names disappears.
file(REMOVE_RECURSE ${VARNELO_INCLUDE_ROOTS})

# varnelo_include_root(<target> PRIVATE|PUBLIC|INTERFACE <path>...)
# Each <path> is relative to the source tree and is seen by that same name.
function(varnelo_include_root target scope)
  if(NOT scope MATCHES "^(PRIVATE|PUBLIC|INTERFACE)$")
    message(FATAL_ERROR "varnelo_include_root(${target}): scope must be PRIVATE, PUBLIC or INTERFACE, not ${scope}")
  endif()
  if(NOT ARGN)
    message(FATAL_ERROR "varnelo_include_root(${target}): no folder or header named")
  endif()
  set(root ${VARNELO_INCLUDE_ROOTS}/${target}.${scope})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "varnelo_include_root(${target}): ${path} is not in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()
