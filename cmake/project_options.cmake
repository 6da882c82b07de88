# Warnings and flags shared by every target of our own.
find_package(Threads REQUIRED)

add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Werror
  # Relative source paths in __FILE__, so location ids and log tags do not depend on the checkout.
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/="
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
target_include_directories(project_options INTERFACE
  "${CMAKE_SOURCE_DIR}"
  "${CMAKE_SOURCE_DIR}/platform/include")
target_link_libraries(project_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
