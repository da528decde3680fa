# Sources of the display framework: target_sources(kvr_platform PRIVATE ...)
