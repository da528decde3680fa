# Sources of the display framework: target_sources(kvr_platform PRIVATE ...)
target_sources(kvr_platform PRIVATE
  display.cpp
  frames.cpp
  tween.cpp
  atlas.cpp
  engine.cpp
  renderer_sdl.cpp
  png_rows.cpp
)
