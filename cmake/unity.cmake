# The secondary builds (sanitizers, the other compilers and levels, the other
# processors) compile the tests, the platform layer and the instrument's
# modules as unity builds: fewer, larger translation units, the same code.
# Never the benchmark's own modules, whose translation units keep the timed
# statements apart, nor the first build, which shows that each file includes
# what it uses.
option(FERROWICK_UNITY "Unity builds of the tests, the platform and the instrument modules" OFF)
if(NOT FERROWICK_UNITY)
  return()
endif()
set(unity_targets ferrowick_platform ferrowick_stats ferrowick_report ferrowick_measure ferrowick_cli ferrowick_test_support)
foreach(module numeric memory console clock bench runtime platform stats report measure cli)
  list(APPEND unity_targets test_${module})
endforeach()
foreach(target ${unity_targets})
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endforeach()
# Files whose file-local names (or a namespace of their own) meet another
# file's of the same target: each compiled on its own.
set(unity_alone
  src/cli/compare.cpp
  src/platform/linux/system_tree.cpp
  src/report/measurement_report.cpp
  tests/measure/jobs_test.cpp
  tests/measure/measuring_test.cpp
  tests/measure/processes_test.cpp
  tests/measure/report_writer_test.cpp
  tests/numeric/functions_fast_path_test.cpp
  tests/platform/system_facts_test.cpp
  tests/platform/system_tree_test.cpp
  tests/platform/terminal_kind_test.cpp
  tests/platform/terminal_screen_test.cpp
  tests/stats/ratio_interval_test.cpp
  tests/stats/scaling_interval_test.cpp
  tests/stats/statistics_test.cpp)
list(TRANSFORM unity_alone PREPEND ${CMAKE_SOURCE_DIR}/)
set_source_files_properties(${unity_alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
