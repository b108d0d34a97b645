# libcurl (Debian libcurl4-openssl-dev) is the peer of the web request benchmark only.
pkg_check_modules(CURL_PEER REQUIRED IMPORTED_TARGET libcurl)
tevra_benchmark(WebRequestBenchmarks TevraShell PkgConfig::CURL_PEER)
