# The device and photo-library pictures, drawn by a generator into the
# application's Resources folder.
set(GLM_ICONS_DIR ${CMAKE_SOURCE_DIR}/resources/device-pictures)
add_executable(glm_make_resource_icons ${GLM_ICONS_DIR}/make_resource_icons.cpp)
target_link_libraries(glm_make_resource_icons PRIVATE glm_media glm_imaging)
target_compile_definitions(glm_make_resource_icons PRIVATE QT_NO_KEYWORDS)

set(GLM_RESOURCE_ICONS)
foreach(name iDiskGenericIcon.icns iPod.icns PSP.icns
             sl-icon-small_library.tif sl-icon-small_roll.tif sl-icon-small_sharedAlbum.tif)
  list(APPEND GLM_RESOURCE_ICONS ${GLM_RESOURCES_DIR}/${name})
endforeach()
add_custom_command(
  OUTPUT ${GLM_RESOURCE_ICONS}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:glm_make_resource_icons> ${GLM_RESOURCES_DIR}
  DEPENDS glm_make_resource_icons
  COMMENT "Drawing the device and photo-library pictures"
  VERBATIM)
add_custom_target(glm_resource_icons ALL DEPENDS ${GLM_RESOURCE_ICONS})
