# The bare SDL2 program that start-up, memory and frame figures are measured against (tools/footprint),
# linked against SDL2 alone so that it loads no more than a bare program would.
add_executable(bare-sdl "${CMAKE_SOURCE_DIR}/tools/footprint/bare_sdl.cc")
target_link_libraries(bare-sdl PRIVATE SDL2::SDL2)
kelvast_strict(bare-sdl)
if(TARGET startup-bench)
  add_dependencies(startup-bench bare-sdl kelvast)
endif()
