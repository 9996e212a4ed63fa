# Small helpers so each folder's CMakeLists stays a few lines long.

# prestan_library(<target> SOURCES ... [DEPS ...])
# One library per source folder; the folder itself is the include root
# of the project (src/), so code includes "usbkit/kit.h", "sim/...".
function(prestan_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# prestan_test(<name> SOURCES ... [DEPS ...])
# A Qt Test (or plain) executable registered with CTest, run headless.
function(prestan_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${PRESTAN_TEST_CHECKS}"
    TIMEOUT 300)
endfunction()

# What the sanitizers of a test run do.
set(PRESTAN_TEST_CHECKS "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")

# prestan_test_on_x11(<test> [<function> ...])
# Runs the test executable <test> (or the named test functions of it) once
# more on the platform of an X11 desktop (xcb), on a virtual X server, where
# the machine has xvfb-run and xauth: what the platform binds to keys
# differs from the offscreen platform's. One such run at a time.
find_program(PRESTAN_XVFB_RUN xvfb-run)
find_program(PRESTAN_XAUTH xauth)
# Each such test searches for a free display from a number of its own:
# xvfb-run does not wait for its X server to end, so the next test taking
# the same number could meet the server that is still going.
set_property(GLOBAL PROPERTY PRESTAN_X11_DISPLAY 99)
function(prestan_next_x11_display out)
  get_property(number GLOBAL PROPERTY PRESTAN_X11_DISPLAY)
  math(EXPR next "${number} + 3")
  set_property(GLOBAL PROPERTY PRESTAN_X11_DISPLAY ${next})
  set(${out} ${number} PARENT_SCOPE)
endfunction()
function(prestan_test_on_x11 test)
  if(NOT PRESTAN_XVFB_RUN OR NOT PRESTAN_XAUTH)
    return()
  endif()
  prestan_next_x11_display(display)
  add_test(NAME ${test}_x11
           COMMAND ${PRESTAN_XVFB_RUN} -a -n ${display} -s "-screen 0 1400x900x24" $<TARGET_FILE:${test}> ${ARGN})
  set_tests_properties(${test}_x11 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;${PRESTAN_TEST_CHECKS}"
    RESOURCE_LOCK x11
    TIMEOUT 300)
endfunction()

# prestan_test_on_x11_wm(<test> [SCREEN <width>x<height>] [<function> ...])
# The same run under a window manager (openbox, started on the virtual
# display by tests/with_window_manager.sh), which stacks, raises and
# activates windows as a user's desktop does, where the machine has openbox
# and xprop. The test sees PRESTAN_WINDOW_MANAGER set. SCREEN sets the
# display's size (default 1400x900).
find_program(PRESTAN_OPENBOX openbox)
find_program(PRESTAN_XPROP xprop)
function(prestan_test_on_x11_wm test)
  if(NOT PRESTAN_XVFB_RUN OR NOT PRESTAN_XAUTH OR NOT PRESTAN_OPENBOX OR NOT PRESTAN_XPROP)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SCREEN" "" ${ARGN})
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1400x900)
  endif()
  prestan_next_x11_display(display)
  add_test(NAME ${test}_x11_wm
           COMMAND ${PRESTAN_XVFB_RUN} -a -n ${display} -s "-screen 0 ${ARG_SCREEN}x24"
                   ${PROJECT_SOURCE_DIR}/tests/with_window_manager.sh $<TARGET_FILE:${test}>
                   ${ARG_UNPARSED_ARGUMENTS})
  set_tests_properties(${test}_x11_wm PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;${PRESTAN_TEST_CHECKS}"
    RESOURCE_LOCK x11
    TIMEOUT 300)
endfunction()

# prestan_glob_library(<target> [DEPS ...])
# For folders where several people add files side by side: every .cpp/.h
# in the folder belongs to the library.
function(prestan_glob_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                   ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  prestan_library(${target} SOURCES ${_src} DEPS ${ARG_DEPS})
endfunction()

# prestan_glob_tests([DEPS ...])
# One test executable per test_*.cpp in the folder; support files
# (*_fixture.cpp) are compiled into each.
function(prestan_glob_tests)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" _prefix ${_rel})
    prestan_test(${_prefix}_${_name} SOURCES ${_t} ${ARG_EXTRA} DEPS ${ARG_DEPS})
  endforeach()
endfunction()
