# The folder a Windows user runs the program from, as `cmake --install` lays it out: the program,
# Qt's DLLs and the plugins it loads (the Windows platform and style), the MinGW runtime, Qt's
# German texts, a qt.conf that makes the folder Qt's home, and the licence.
install(TARGETS turing_maschine RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
file(GLOB mingw_runtime /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libgcc_s_seh-1.dll
     /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libstdc++-6.dll
     /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
list(LENGTH mingw_runtime found)
if(NOT found EQUAL 3)
  message(FATAL_ERROR "The MinGW runtime DLLs were not found: ${mingw_runtime}")
endif()
install(FILES ${mingw_runtime} DESTINATION .)
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_prefix ${qt_core_dll} DIRECTORY)
install(FILES ${qt_prefix}/../translations/qtbase_de.qm DESTINATION translations)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf "[Paths]\nPrefix = .\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt.conf DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
