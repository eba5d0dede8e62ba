# libveximaging.camera.vexlo.so: every engine module in one shared library.
get_property(VEX_ALL_MODULES GLOBAL PROPERTY VEX_MODULES)
if(VEX_ALL_MODULES)
  file(WRITE ${CMAKE_BINARY_DIR}/generated/engine_empty.cpp "// The engine is its modules.\n")
  add_library(veximaging SHARED ${CMAKE_BINARY_DIR}/generated/engine_empty.cpp)
  set_target_properties(veximaging PROPERTIES OUTPUT_NAME veximaging.camera.vexlo)
  # Every module whole, then the modules again as ordinary libraries for their own dependencies.
  set(whole "")
  foreach(m ${VEX_ALL_MODULES})
    list(APPEND whole $<TARGET_FILE:${m}>)
  endforeach()
  target_link_options(veximaging PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive)
  target_link_libraries(veximaging PRIVATE ${VEX_ALL_MODULES} PUBLIC vexhost pxcore)
endif()
