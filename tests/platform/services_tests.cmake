# Platform service tests: target_sources(platform_tests PRIVATE ...)
