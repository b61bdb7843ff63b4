# Third-party code, compiled from the Debian source packages that scripts/bootstrap
# unpacks into third_party/ (jsoncpp, minizip, pugixml, cpp-httplib) and from the
# googletest sources that Debian's googletest package installs.
set(VELARO_THIRD_PARTY ${CMAKE_SOURCE_DIR}/third_party CACHE PATH "Unpacked source packages")
foreach(pkg libjsoncpp minizip pugixml cpp-httplib)
  if(NOT EXISTS ${VELARO_THIRD_PARTY}/${pkg}/.fetched)
    message(FATAL_ERROR "${pkg} sources missing in ${VELARO_THIRD_PARTY}: run scripts/bootstrap")
  endif()
endforeach()

# Warnings in code we do not own are not ours to fix.
function(velaro_third_party target)
  target_compile_options(${target} PRIVATE -w)
endfunction()

# zlib: the mingw-w64 build from libz-mingw-w64-dev, linked statically.
add_library(zlib_static STATIC IMPORTED GLOBAL)
set_target_properties(zlib_static PROPERTIES
  IMPORTED_LOCATION /usr/${VELARO_TRIPLE}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES /usr/${VELARO_TRIPLE}/include)

set(jsoncpp_dir ${VELARO_THIRD_PARTY}/libjsoncpp)
add_library(jsoncpp STATIC
  ${jsoncpp_dir}/src/lib_json/json_reader.cpp
  ${jsoncpp_dir}/src/lib_json/json_value.cpp
  ${jsoncpp_dir}/src/lib_json/json_writer.cpp)
target_include_directories(jsoncpp SYSTEM PUBLIC ${jsoncpp_dir}/include)
velaro_third_party(jsoncpp)

# RapidJSON, header-only from Debian's rapidjson-dev: its folder alone, through
# a link in the build folder, so that the cross compiler sees none of the
# system's other headers.
set(rapidjson_include ${CMAKE_BINARY_DIR}/rapidjson-include)
file(MAKE_DIRECTORY ${rapidjson_include})
file(CREATE_LINK /usr/include/rapidjson ${rapidjson_include}/rapidjson SYMBOLIC)
add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${rapidjson_include})

set(minizip_dir ${VELARO_THIRD_PARTY}/minizip)
include(${CMAKE_CURRENT_LIST_DIR}/PatchedUnzip.cmake)
velaro_patched_unzip(${minizip_dir} patched_unzip)
add_library(minizip STATIC ${patched_unzip} ${minizip_dir}/ioapi.c)
target_include_directories(minizip SYSTEM PUBLIC ${minizip_dir})
target_compile_definitions(minizip PUBLIC NOCRYPT NOUNCRYPT)
target_link_libraries(minizip PUBLIC zlib_static)
velaro_third_party(minizip)

set(pugixml_dir ${VELARO_THIRD_PARTY}/pugixml)
add_library(pugixml STATIC ${pugixml_dir}/src/pugixml.cpp)
target_include_directories(pugixml SYSTEM PUBLIC ${pugixml_dir}/src)
velaro_third_party(pugixml)

add_library(httplib INTERFACE)
target_include_directories(httplib SYSTEM INTERFACE ${VELARO_THIRD_PARTY}/cpp-httplib)
target_link_libraries(httplib INTERFACE ws2_32)

set(gtest_src /usr/src/googletest)
add_library(gtest STATIC ${gtest_src}/googletest/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${gtest_src}/googletest/include
                                  PRIVATE ${gtest_src}/googletest)
add_library(gmock STATIC ${gtest_src}/googlemock/src/gmock-all.cc)
target_include_directories(gmock SYSTEM PUBLIC ${gtest_src}/googlemock/include
                                  PRIVATE ${gtest_src}/googlemock)
target_link_libraries(gmock PUBLIC gtest)
add_library(gtest_main STATIC ${gtest_src}/googletest/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
foreach(t gtest gmock gtest_main)
  velaro_third_party(${t})
endforeach()
