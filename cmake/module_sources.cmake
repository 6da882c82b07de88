# The module: every source under the module folders builds into one static library
# (module_core); the shared module is that library behind one entry file.
set(MODULE_SOURCE_DIRS core enterprise text_format processor)
set(MODULE_CORE_SOURCES "")
foreach(dir IN LISTS MODULE_SOURCE_DIRS)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND MODULE_CORE_SOURCES ${found})
  endif()
endforeach()
# The entry file belongs to the shared module only.
set(MODULE_ENTRY_SOURCE "${CMAKE_SOURCE_DIR}/enterprise/core/addons/load_addons.cpp")
list(REMOVE_ITEM MODULE_CORE_SOURCES "${MODULE_ENTRY_SOURCE}")

add_library(module_core STATIC ${MODULE_CORE_SOURCES} ${GENERATED_TEXT_SOURCES})
target_link_libraries(module_core PUBLIC project_options)
target_include_directories(module_core PUBLIC "${GENERATED_TEXT_INCLUDE_DIR}")
target_compile_options(module_core PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
add_dependencies(module_core generated_texts)

find_package(ICU COMPONENTS uc i18n data)
find_package(OpenSSL COMPONENTS Crypto)
find_package(Boost)
if(ICU_FOUND)
  target_link_libraries(module_core PUBLIC ICU::i18n ICU::uc ICU::data)
endif()
if(OPENSSL_FOUND)
  target_link_libraries(module_core PUBLIC OpenSSL::Crypto)
endif()
if(Boost_FOUND)
  target_include_directories(module_core SYSTEM PUBLIC ${Boost_INCLUDE_DIRS})
endif()

if(NOT MODULE_FUZZ_ONLY)
  # The shared module. It exports LoadAddons alone and must not be linked with
  # -z defs: platform functions are found in the process that loads it.
  set(entry_sources "")
  if(EXISTS "${MODULE_ENTRY_SOURCE}")
    set(entry_sources "${MODULE_ENTRY_SOURCE}")
  else()
    set(entry_sources "${CMAKE_SOURCE_DIR}/cmake/empty_entry.cpp")
  endif()
  add_library(addon_module MODULE ${entry_sources})
  target_link_libraries(addon_module PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,module_core>")
  target_compile_options(addon_module PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  target_link_options(addon_module PRIVATE
    "-Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/exports.map"
    "-Wl,--exclude-libs,ALL")
  set_target_properties(addon_module PROPERTIES
    OUTPUT_NAME "backup_addon_module" PREFIX "lib"
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/exports.map")
endif()

include(cmake/uri_lexer.cmake)
