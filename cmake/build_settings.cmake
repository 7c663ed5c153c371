# Build settings compiled into <ostrel/build_settings.h>.
set(OSTREL_API_HOSTS "https://api.ostrel.app/api" CACHE STRING "Ordered API base addresses, separated by ';'")
set(OSTREL_PRODUCT_DOMAINS "ostrel.app;ostrel.net" CACHE STRING "The product's two web domains")
set(OSTREL_WEB_ORIGIN "https://ostrel.app" CACHE STRING "The product's web site")
set(OSTREL_API_FALLBACK "https://api.ostrel.app/api" CACHE STRING "API base used when no configured host is admitted")
set(OSTREL_CRASH_DSN "" CACHE STRING "Crash reporter destination; empty sends nothing")
set(OSTREL_SUPPORT_EMAIL "support@ostrel.app" CACHE STRING "Support e-mail address named in texts")

if(OSTREL_DEV)
  set(OSTREL_ALLOW_LOOPBACK_HOSTS 1)
else()
  set(OSTREL_ALLOW_LOOPBACK_HOSTS 0)
endif()

function(_ostrel_cxx_list out)
  set(items "")
  foreach(v IN LISTS ARGN)
    string(APPEND items "\"${v}\", ")
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()
_ostrel_cxx_list(OSTREL_API_HOSTS_CXX ${OSTREL_API_HOSTS})
_ostrel_cxx_list(OSTREL_PRODUCT_DOMAINS_CXX ${OSTREL_PRODUCT_DOMAINS})

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/ostrel/build_settings.h @ONLY)
add_library(ostrel_build_settings INTERFACE)
target_include_directories(ostrel_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
