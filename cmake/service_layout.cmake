# Where the VPN service is installed and where it offers its pipe on Linux, in one header that
# the app and the service both compile in (<ostrel/service_layout.h>). The service also builds
# on its own (for Windows), so it includes this file itself.
set(OSTREL_SERVICE_INSTALL_PATH "/opt/ostrel/OstrelVpnService" CACHE STRING
    "The installed VPN service's executable; the app trusts a root-run service there")
set(OSTREL_SERVICE_PIPE_DIR "/run/ostrel" CACHE STRING
    "Directory of the service's Unix socket on Linux when OSTREL_PIPE_DIR is not set")
# A build setting, compiled in: the service reads no environment variable of this name.
set(OSTREL_SERVICE_WORK_DIR "/var/lib/ostrel" CACHE STRING
    "Work folder of the installed VPN service on Linux (the core's configuration and data); a build setting (-DOSTREL_SERVICE_WORK_DIR=...), not an environment variable")
configure_file(${CMAKE_CURRENT_LIST_DIR}/service_layout.h.in
               ${CMAKE_BINARY_DIR}/generated/ostrel/service_layout.h @ONLY)
if(NOT TARGET ostrel_service_layout)
  add_library(ostrel_service_layout INTERFACE)
  target_include_directories(ostrel_service_layout INTERFACE ${CMAKE_BINARY_DIR}/generated)
endif()
