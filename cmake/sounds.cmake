# The game's sounds are synthesised at build time: tools/soundgen writes every clip as a WAV into
# ${KELVAST_GENERATED_ASSET_DIR}/Sounds, which the engine searches as a second resource root (so a clip
# is the resource "Sounds/<name>"). The generator links only the engine, so it builds early and fast.

set(KELVAST_GENERATED_ASSET_DIR "${CMAKE_BINARY_DIR}/generated" CACHE PATH
  "Folder of assets generated at build time (searched after the packaged assets)")
set(KELVAST_SOUNDS_DIR "${KELVAST_GENERATED_ASSET_DIR}/Sounds")

file(GLOB SOUNDGEN_SRC CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/soundgen/*.cpp")
add_executable(soundgen ${SOUNDGEN_SRC})
target_link_libraries(soundgen PRIVATE kelvast_engine)
kelvast_program(soundgen)

# The manifest is written last, after every clip, so it stands for the whole set.
add_custom_command(
  OUTPUT "${KELVAST_SOUNDS_DIR}/manifest.txt"
  COMMAND soundgen "${KELVAST_SOUNDS_DIR}"
  DEPENDS soundgen
  COMMENT "Synthesising the game's sounds into ${KELVAST_SOUNDS_DIR}"
  VERBATIM)
add_custom_target(kelvast_sounds ALL DEPENDS "${KELVAST_SOUNDS_DIR}/manifest.txt")

# The game and the test programs need the clips on disk; the tests also learn where they are. Deferred to
# the end of the top folder so that it works wherever this file is included.
function(_kelvast_sounds_attach)
  if(TARGET kelvast)
    add_dependencies(kelvast kelvast_sounds)
  endif()
  get_property(subdirs DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
  if("${CMAKE_SOURCE_DIR}/tests" IN_LIST subdirs)
    get_property(test_targets DIRECTORY "${CMAKE_SOURCE_DIR}/tests" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS test_targets)
      if(t MATCHES "^test_")
        add_dependencies(${t} kelvast_sounds)
        target_link_libraries(${t} PRIVATE PkgConfig::KELVAST_VORBISENC)
        target_compile_definitions(${t} PRIVATE KELVAST_GENERATED_ASSET_DIR="${KELVAST_GENERATED_ASSET_DIR}")
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _kelvast_sounds_attach)

# Sounds are stored as OGG Vorbis: the engine decodes them (vorbisfile) and the generator encodes them
# (vorbisenc), both from libvorbis-dev. Only the generator and the tests encode (AudioClip::EncodeOgg),
# so only they link the encoder; the game does not load it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KELVAST_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(KELVAST_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
target_link_libraries(kelvast_engine PUBLIC PkgConfig::KELVAST_VORBIS)
target_link_libraries(soundgen PRIVATE PkgConfig::KELVAST_VORBISENC)
