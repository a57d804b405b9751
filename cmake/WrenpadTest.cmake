# wrenpad_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One QtTest executable as one ctest test. Label "gui" marks tests that are also run under Xvfb;
# label "codec" marks the tests of the window-free RTF codec (also run with sanitizers).
function(wrenpad_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    WRENPAD_CORPUS_DIR="${CMAKE_SOURCE_DIR}/tests/data/rtf-corpus"
    WRENPAD_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT 600
    ENVIRONMENT "QT_FONT_DPI=96")
endfunction()

# wrenpad_test_folder([SOURCES ...] LIBS ... [LABELS ...] [NAMES <var>])
# One wrenpad_test per tst_*.cpp of the calling folder, each built with the extra SOURCES; the
# names made are put in <var> for what a folder adds to its tests.
function(wrenpad_test_folder)
  cmake_parse_arguments(F "" "NAMES" "SOURCES;LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(names)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    wrenpad_test(${name} SOURCES ${src} ${F_SOURCES} LIBS ${F_LIBS} LABELS ${F_LABELS})
    list(APPEND names ${name})
  endforeach()
  if(F_NAMES)
    set(${F_NAMES} ${names} PARENT_SCOPE)
  endif()
endfunction()
