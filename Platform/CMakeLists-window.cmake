# One window system per process: a shared library, so that every module loaded into the
# process (the host, HostNotify, AidLink) sees the same windows.
add_library(PlatformWindow SHARED ${CMAKE_CURRENT_LIST_DIR}/WindowLinux.cpp)
varnelo_include_root(PlatformWindow PUBLIC Platform/Window.h Platform/Export.h)
target_link_libraries(PlatformWindow PUBLIC Threads::Threads)
