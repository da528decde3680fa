# Sources of the platform services: target_sources(kvr_platform PRIVATE ...)
target_sources(kvr_platform PRIVATE
  services_common.cpp
  value_json.cpp
  net_address.cpp
  save_record.cpp
  audio_headless.cpp
  audio_sdl.cpp
  http_curl.cpp
  tcp_posix.cpp
  browser.cpp
  ads.cpp
  platform_headless.cpp
  platform_sdl.cpp
  text_input.cpp
  text_input_sdl.cpp
)
