# Platform service tests: their own executable, so they build and run while
# the rest of the platform tests are still in the making.
find_library(KVR_MP3LAME_LIB mp3lame REQUIRED)
add_executable(platform_services_tests
  services_save_test.cpp
  services_audio_test.cpp
  services_http_test.cpp
  services_tcp_test.cpp
  services_misc_test.cpp
  services_platform_test.cpp
  net_address_test.cpp
  text_input_test.cpp
  ad_standin_test.cpp
  window_plan_test.cpp
)
target_link_libraries(platform_services_tests PRIVATE kvr_platform PkgConfig::SDL2 CURL::libcurl ${KVR_MP3LAME_LIB} GTest::gtest_main)
gtest_discover_tests(platform_services_tests DISCOVERY_TIMEOUT 60)
