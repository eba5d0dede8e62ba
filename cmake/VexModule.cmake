# vex_module(NAME DIR [EXCLUDE subdir ...] [DEPS ...]): a static library of every source under DIR,
# except those under the EXCLUDE folders (given relative to DIR), which are modules of their own.
# The engine library is assembled from these modules; tests link the ones they need (and with them,
# transitively, the modules those depend on).
set_property(GLOBAL PROPERTY VEX_MODULES "")
function(vex_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(x ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${x}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  # Only what is marked VEX_EXPORT leaves the engine library.
  target_compile_options(${name} PRIVATE ${VEX_WARNINGS} -fvisibility=hidden -fvisibility-inlines-hidden)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/core
                                                ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC vexhost pxcore ${M_DEPS})
  set_property(GLOBAL APPEND PROPERTY VEX_MODULES ${name})
endfunction()

# vex_host_first(TARGET): libvexhost is the first library the executable or library loads, so that
# its GL definitions (see host/src/graphics/ShaderSeam.cpp) are found ahead of libGLESv2's.
function(vex_host_first target)
  target_link_libraries(${target} PRIVATE vexhost)
  target_link_options(${target} BEFORE PRIVATE "LINKER:--push-state,--no-as-needed" "$<TARGET_FILE:vexhost>"
                      "LINKER:--pop-state")
endfunction()

# vex_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
function(vex_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${VEX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  vex_host_first(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VEXLO_DEVICE_ROOT=${CMAKE_BINARY_DIR}/device")
  if(${name} IN_LIST VEX_NAMES_REUSE_TESTS)
    # At the end of the folder, once the folder has given the test the rest of its environment.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vex_names_reuse_test [[${name}]])")
  endif()
endfunction()

# vex_names_reuse_test(NAME): registers NAME once more as NAME_names_reuse, with its environment and time
# limit, on a GL driver that hands freed object names out again (the drirc in VEX_NAMES_REUSE_HOME).
function(vex_names_reuse_test name)
  get_test_property(${name} ENVIRONMENT environment)
  if(NOT environment)
    set(environment "")
  endif()
  list(APPEND environment "HOME=${VEX_NAMES_REUSE_HOME}" "VEX_TEST_NAMES_REUSE=1")
  add_test(NAME ${name}_names_reuse COMMAND ${name})
  set_tests_properties(${name}_names_reuse PROPERTIES ENVIRONMENT "${environment}")
  get_test_property(${name} TIMEOUT timeout)
  if(timeout)
    set_tests_properties(${name}_names_reuse PROPERTIES TIMEOUT ${timeout})
  endif()
endfunction()

# vex_embed_shaders(TARGET DIR): every .vert, .frag and .glsl under DIR becomes the header
# generated/<path relative to core>.h with the constant k<CamelName><Stage>, e.g.
# egl/impl/shaders/blur_external.frag -> "egl/impl/shaders/blur_external.frag.h", kBlurExternalFrag.
function(vex_embed_shaders target dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.vert ${dir}/*.frag ${dir}/*.glsl)
  set(outs "")
  foreach(f ${files})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/core ${f})
    get_filename_component(base ${f} NAME_WE)
    get_filename_component(ext ${f} LAST_EXT)
    string(SUBSTRING ${ext} 1 -1 ext)
    string(REPLACE "_" ";" parts "${base};${ext}")
    set(name "k")
    foreach(p ${parts})
      string(SUBSTRING ${p} 0 1 first)
      string(SUBSTRING ${p} 1 -1 rest)
      string(TOUPPER ${first} first)
      string(APPEND name "${first}${rest}")
    endforeach()
    set(out ${CMAKE_BINARY_DIR}/generated/${rel}.h)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${f} -DOUT=${out} -DNAME=${name} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedShader.cmake
      DEPENDS ${f} ${PROJECT_SOURCE_DIR}/cmake/EmbedShader.cmake VERBATIM)
    list(APPEND outs ${out})
  endforeach()
  if(outs)
    add_custom_target(${target}_shaders DEPENDS ${outs})
    add_dependencies(${target} ${target}_shaders)
  endif()
endfunction()
