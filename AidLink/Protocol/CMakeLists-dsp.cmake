# The Orvo/Kesta frames and bit layouts as a small static library, for the hearing-aid
# emulator and the tests. The same sources are also globbed into AidLinkObjects; a program
# links one or the other, and an archive adds nothing that objects already define.
if(TARGET DspFrames)
  return()
endif()
add_library(DspFrames STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Dsp/BitLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dsp/DspFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dsp/DspReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dsp/ProtocolTransformed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Orvo/OrvoProtocolTransformed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Kesta/KestaProtocolTransformed.cpp)
