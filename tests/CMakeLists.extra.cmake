# The Qt implementation's tests (offscreen platform) and the smoke test of the real
# program under Xvfb. Only when the Qt program is built.
if(NOT TARGET zatrax_mossui)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Test)

# Every Qt test runs on the offscreen platform: no display needed, same result anywhere.
function(zatrax_offscreen_tests target)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

file(GLOB mossui_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/mossui/*.cpp)
add_executable(test_mossui ${mossui_test_srcs})
set_target_properties(test_mossui PROPERTIES AUTOMOC ON)
target_link_libraries(test_mossui PRIVATE zatrax_mossui zatrax_test_support Qt6::Test GTest::gtest)
zatrax_offscreen_tests(test_mossui)

# The real binary on a real X server: the main window appears and Esc ends the program.
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
if(XVFB AND XDOTOOL)
  set(smoke_sample "")
  if(TARGET zatrax-sample)
    set(smoke_sample $<TARGET_FILE:zatrax-sample>)
  endif()
  add_test(NAME zatrax_xvfb_smoke
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/mossui/xvfb_smoke.sh $<TARGET_FILE:zatrax> ${smoke_sample})
  set_tests_properties(zatrax_xvfb_smoke PROPERTIES TIMEOUT 180
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/mossui/lsan.supp")
  # A record entered from the keyboard alone, without a window manager.
  if(TARGET zatrax-sample)
    add_test(NAME zatrax_xvfb_keyboard_entry
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/mossui/xvfb_keyboard_entry.sh $<TARGET_FILE:zatrax> ${smoke_sample})
    set_tests_properties(zatrax_xvfb_keyboard_entry PROPERTIES TIMEOUT 240
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/mossui/lsan.supp")
    # The chart window keeps the keys after a save and its message.
    add_test(NAME zatrax_xvfb_keyboard_chart
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/mossui/xvfb_keyboard_chart.sh $<TARGET_FILE:zatrax> ${smoke_sample})
    set_tests_properties(zatrax_xvfb_keyboard_chart PROPERTIES TIMEOUT 240
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/mossui/lsan.supp")
  endif()
endif()

# The Debian package built, checked and installed into a scratch root; the longest test,
# so it is started first.
if(XVFB AND XDOTOOL)
  add_test(NAME zatrax_package
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh ${PROJECT_SOURCE_DIR}
      ${PROJECT_BINARY_DIR}/package-rel ${PROJECT_VERSION})
  set_tests_properties(zatrax_package PROPERTIES TIMEOUT 2400 COST 100000)
endif()


# The release named in one place and shown by each part that names it.
if(TARGET zatrax_package_files)
  add_test(NAME release_version
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/release_version_test.sh ${PROJECT_SOURCE_DIR}
      ${PROJECT_BINARY_DIR} $<TARGET_FILE:zatrax> $<TARGET_FILE:zatrax-script>)
endif()
