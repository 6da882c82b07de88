# The URI lexer: its ANTLR 2 grammar becomes C++ in the build tree at build time, compiled into
# module_core without -Werror and linked with the ANTLR 2 runtime (Debian antlr, libantlr-dev).
find_program(RUNANTLR_PROGRAM runantlr REQUIRED)
find_path(ANTLR_INCLUDE_DIR antlr/CharScanner.hpp REQUIRED)
find_library(ANTLR_LIBRARY NAMES antlr-pic antlr REQUIRED)

set(URI_LEXER_GRAMMAR "${CMAKE_SOURCE_DIR}/core/common/uri/uri_parser.g")
set(URI_LEXER_DIR "${CMAKE_BINARY_DIR}/generated/uri_lexer")
set(URI_LEXER_SOURCES
  "${URI_LEXER_DIR}/URIParser.cpp"
  "${URI_LEXER_DIR}/URIParser.hpp"
  "${URI_LEXER_DIR}/URIParserTokenTypes.hpp")
add_custom_command(
  OUTPUT ${URI_LEXER_SOURCES}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${URI_LEXER_DIR}"
  COMMAND "${RUNANTLR_PROGRAM}" -o "${URI_LEXER_DIR}" "${URI_LEXER_GRAMMAR}"
  DEPENDS "${URI_LEXER_GRAMMAR}"
  COMMENT "Generating the URI lexer"
  VERBATIM)
target_sources(module_core PRIVATE ${URI_LEXER_SOURCES})
set_source_files_properties("${URI_LEXER_DIR}/URIParser.cpp" PROPERTIES COMPILE_OPTIONS "-Wno-error;-w")
target_include_directories(module_core PUBLIC "${URI_LEXER_DIR}")
# Runtime headers are system headers; the compiler's own include folders stay as they are.
if(NOT ANTLR_INCLUDE_DIR IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  target_include_directories(module_core SYSTEM PUBLIC "${ANTLR_INCLUDE_DIR}")
endif()
target_link_libraries(module_core PUBLIC "${ANTLR_LIBRARY}")
