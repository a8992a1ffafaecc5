# Fails when the application's Resources folder holds a build input or lacks
# the sample set bundle or the help book. Run with -DRESOURCES=<folder>.
if(NOT IS_DIRECTORY "${RESOURCES}")
  message(FATAL_ERROR "no Resources folder at ${RESOURCES}")
endif()
if(NOT EXISTS "${RESOURCES}/sample-watermarks.glsb")
  message(FATAL_ERROR "the sample set bundle is missing from ${RESOURCES}")
endif()
if(NOT EXISTS "${RESOURCES}/Glimmerlay.hv3/Default/bookinfo.txt")
  message(FATAL_ERROR "the help book is missing from ${RESOURCES}")
endif()
file(GLOB_RECURSE inputs RELATIVE "${RESOURCES}"
  "${RESOURCES}/*.cpp" "${RESOURCES}/*.h" "${RESOURCES}/*.cmake" "${RESOURCES}/*.in"
  "${RESOURCES}/CMakeLists.txt" "${RESOURCES}/*.plist")
if(inputs)
  message(FATAL_ERROR "build inputs in ${RESOURCES}: ${inputs}")
endif()
