# cmake -DBUILD=... -DWORK=... -DOUTSIDE=... -DCXX=... -DREADME_EXAMPLE=... -DJAVA=... -DREADME_JAR=... -P this
# Installs BUILD into WORK/prefix, checks the layout and the libraries' search path, builds OUTSIDE
# against the prefix and runs its programs, and runs a Java program with only the installed jar and libraries.
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  message(STATUS "${what}: done\n${out}${err}")
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(expected
    lib/libveximaging.camera.vexlo.so lib/libpxcore.so lib/libvexhost.so
    include/veximaging/Processors.h include/veximaging/OpenGLManager.h include/PxImage.h include/utils/RefBase.h
    share/java/vexlo.jar share/veximaging/device
    lib/cmake/VexImaging/VexImagingConfig.cmake lib/cmake/VexImaging/VexImagingConfigVersion.cmake)
foreach(path ${expected})
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# Only the libraries, the public headers, the jar, the device data and the package file.
file(GLOB top RELATIVE ${prefix} ${prefix}/*)
list(SORT top)
if(NOT top STREQUAL "include;lib;share")
  message(FATAL_ERROR "unexpected top-level folders in the prefix: ${top}")
endif()

# Each library finds the other two beside itself, never in the build folder.
foreach(library libveximaging.camera.vexlo.so libvexhost.so libpxcore.so)
  run("search path of ${library}" readelf -d ${prefix}/lib/${library})
  if(last_output MATCHES "${BUILD}")
    message(FATAL_ERROR "${library} names the build folder:\n${last_output}")
  endif()
  if(NOT last_output MATCHES "R(UN)?PATH\\)[^\n]*\\[\\$ORIGIN\\]")
    message(FATAL_ERROR "${library} does not search beside itself:\n${last_output}")
  endif()
endforeach()
run("libraries of the engine" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
    ldd ${prefix}/lib/libveximaging.camera.vexlo.so)
foreach(library libvexhost.so libpxcore.so)
  if(NOT last_output MATCHES "${library} => ${prefix}/lib/${library}")
    message(FATAL_ERROR "the installed engine does not load the installed ${library}:\n${last_output}")
  endif()
endforeach()

# An outside project: find_package(VexImaging) from the prefix alone.
run("configure the outside project" ${CMAKE_COMMAND} -S ${OUTSIDE} -B ${WORK}/outside -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DREADME_EXAMPLE=${README_EXAMPLE})
run("build the outside project" ${CMAKE_COMMAND} --build ${WORK}/outside)
set(device ${prefix}/share/veximaging/device)
run("the outside caller" ${CMAKE_COMMAND} -E env VEXLO_DEVICE_ROOT=${device} ${WORK}/outside/outside_caller)
if(NOT last_output MATCHES "processors made and released: 5")
  message(FATAL_ERROR "the outside caller did not finish:\n${last_output}")
endif()
run("the outside picture" ${CMAKE_COMMAND} -E env VEXLO_DEVICE_ROOT=${device} ${WORK}/outside/outside_picture)
if(NOT last_output MATCHES "picture through the listener: 96x80")
  message(FATAL_ERROR "the outside picture did not arrive:\n${last_output}")
endif()
run("the README's native example" ${CMAKE_COMMAND} -E env VEXLO_DEVICE_ROOT=${device}
    ${WORK}/outside/readme_first_frame)

# Java: the installed jar and libraries alone (the README's Java example as the application).
run("the README's Java example" ${CMAKE_COMMAND} -E env VEXLO_DEVICE_ROOT=${device} VEXLO_LOG=silent
    ${JAVA} -Xcheck:jni -Djava.awt.headless=true -Djava.library.path=${prefix}/lib
    -cp ${prefix}/share/java/vexlo.jar:${README_JAR} com.vexlo.readme.NegativePicture)
if(NOT last_output STREQUAL "ff336699 -> ffcc9966\n")
  message(FATAL_ERROR "the Java example on the installed jar printed:\n${last_output}")
endif()
