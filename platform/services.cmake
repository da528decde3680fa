# Sources of the platform services: target_sources(kvr_platform PRIVATE ...)
