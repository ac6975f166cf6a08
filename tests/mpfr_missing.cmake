# Stands in for the comparison of util/trig.cpp with MPFR where the build
# found no MPFR: a skip, but a failure under CI=true, where it must run.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "MPFR (libmpfr-dev) is missing, and with CI=true the trigonometry tests must run")
endif()
message("MPFR-SKIPPED: MPFR (libmpfr-dev) is missing; scripts/install-deps.sh installs it")
