# The sample set bundle, built from the set definitions in this folder into the
# application's Resources folder.
set(GLM_SAMPLE_DIR ${CMAKE_SOURCE_DIR}/resources/sample-sets)
file(GLOB GLM_SAMPLE_DEFINITIONS CONFIGURE_DEPENDS ${GLM_SAMPLE_DIR}/*.plist)
list(SORT GLM_SAMPLE_DEFINITIONS)

add_executable(glm_make_sample_bundle ${GLM_SAMPLE_DIR}/make_sample_bundle.cpp)
target_link_libraries(glm_make_sample_bundle PRIVATE glm_engine)
target_compile_definitions(glm_make_sample_bundle PRIVATE QT_NO_KEYWORDS)

set(GLM_SAMPLE_BUNDLE ${GLM_RESOURCES_DIR}/sample-watermarks.glsb)
set(GLM_SAMPLE_HOME ${CMAKE_CURRENT_BINARY_DIR}/sample-bundle-home)
add_custom_command(
  OUTPUT ${GLM_SAMPLE_BUNDLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GLM_RESOURCES_DIR} ${GLM_SAMPLE_HOME}
  # A home of its own: the generator must not touch the builder's sets or preferences.
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          HOME=${GLM_SAMPLE_HOME} XDG_CONFIG_HOME=${GLM_SAMPLE_HOME}/config
          XDG_DATA_HOME=${GLM_SAMPLE_HOME}/data XDG_STATE_HOME=${GLM_SAMPLE_HOME}/state
          $<TARGET_FILE:glm_make_sample_bundle> ${GLM_SAMPLE_BUNDLE} ${GLM_SAMPLE_DEFINITIONS}
  DEPENDS glm_make_sample_bundle ${GLM_SAMPLE_DEFINITIONS} ${GLM_SAMPLE_DIR}/sample-logo.png
  COMMENT "Building the sample set bundle"
  VERBATIM)
add_custom_target(glm_sample_bundle ALL DEPENDS ${GLM_SAMPLE_BUNDLE})
