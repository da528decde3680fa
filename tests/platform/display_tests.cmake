# Display framework tests: target_sources(platform_tests PRIVATE ...)
target_sources(platform_tests PRIVATE
  display_tree_test.cpp
  display_tween_test.cpp
  display_touch_test.cpp
  display_render_test.cpp
  display_dirty_test.cpp
  display_fastdraw_test.cpp
  display_window_test.cpp
)
# The render tests write fixture pictures and read screenshots back with SDL_image.
target_link_libraries(platform_tests PRIVATE kvr_test_support PkgConfig::SDL2)
