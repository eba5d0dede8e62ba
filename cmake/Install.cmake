# cmake --install BUILD --prefix P lays out what an outside project builds and runs against:
#   P/lib/                        the three shared libraries (they find each other beside themselves)
#   P/include/                    the engine's public headers, PxImage.h and the host headers they include
#   P/share/java/vexlo.jar        the Java classes
#   P/share/veximaging/device/    the device's data files (point VEXLO_DEVICE_ROOT here)
#   P/lib/cmake/VexImaging/       the package file: find_package(VexImaging) gives VexImaging::veximaging,
#                                 VexImaging::vexhost and VexImaging::pxcore
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The version of the package file; the processors carry their own interface versions.
set(VEX_PACKAGE_VERSION 1.0.0)
set(VEX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/VexImaging)
set(VEX_INSTALL_DEVICEDIR ${CMAKE_INSTALL_DATADIR}/veximaging/device)
set(VEX_INSTALL_JAVADIR ${CMAKE_INSTALL_DATADIR}/java)

install(TARGETS veximaging vexhost pxcore LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The public headers, and of the host layer exactly what they include, plus the host's camera feeder and
# screen that stand in for a device's camera and display (a native camera stack drives them).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/veximaging DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
# The image record that OnFrameListener and OpenGLManager::applyToPicture pass.
install(FILES ${PROJECT_SOURCE_DIR}/pxcore/include/PxImage.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set(VEX_INSTALLED_HOST_HEADERS
    android/native_window.h
    gui/IGraphicBufferProducer.h
    gui/Surface.h
    system/graphics.h
    system/window.h
    ui/GraphicBuffer.h
    utils/Errors.h
    utils/Mutex.h
    utils/RefBase.h
    utils/StrongPointer.h
    vexhost/CameraFeeder.h
    vexhost/Screen.h)
foreach(header ${VEX_INSTALLED_HOST_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/host/include/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endforeach()

install_jar(vexlo DESTINATION ${VEX_INSTALL_JAVADIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/device/ DESTINATION ${VEX_INSTALL_DEVICEDIR})

# The package file names the libraries it needs from the system by what was found here.
set(VEX_PACKAGE_JNI_INCLUDE_DIRS ${JNI_INCLUDE_DIRS})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VexImagingConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/VexImagingConfig.cmake
                              INSTALL_DESTINATION ${VEX_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR VEX_INSTALL_DEVICEDIR
                                        VEX_INSTALL_JAVADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/VexImagingConfigVersion.cmake VERSION ${VEX_PACKAGE_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/VexImagingConfig.cmake
              ${CMAKE_BINARY_DIR}/package/VexImagingConfigVersion.cmake DESTINATION ${VEX_INSTALL_CMAKEDIR})
