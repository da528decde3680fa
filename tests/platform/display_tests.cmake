# Display framework tests: target_sources(platform_tests PRIVATE ...)
