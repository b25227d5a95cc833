# The page: the program's core (CORE_SOURCES) and the shared platform rules
# (PLATFORM_SHARED_SOURCES) compiled a second time, unchanged, to
# WebAssembly on the page's host in src/platform/web/, with clang's wasm32
# target and wasm-ld, no C or C++ library, for WebAssembly's vector unit
# (SIMD, which every current browser has): the line scan and the copies
# of a line then move 16 bytes at a time.  wasm-opt (binaryen) makes the
# program able to wait for a key and to let the page draw (asyncify) and
# shrinks it.  The page (index.html, its style and script, the font's
# licence) is left in build/web/: `cmake --build build --target lindra_web`.
# When the tools are missing the page is simply not built.  A sanitizer
# build and a cross build leave it out: the page is the same whatever the
# build machine, and the normal build makes and tests it.
if(CMAKE_CROSSCOMPILING OR LINDRA_SANITIZE)
  set(web_default OFF)
else()
  set(web_default ON)
endif()
option(LINDRA_WEB "Build the page (WebAssembly) when clang, wasm-ld and wasm-opt are found" ${web_default})
set(LINDRA_WEB_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "The PSF console font of 8x16 glyphs that the page's screen is drawn with")

set(LINDRA_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(LINDRA_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web-build)
set(LINDRA_WEB_PAGE_SOURCE ${PROJECT_SOURCE_DIR}/src/platform/web/page)

if(LINDRA_WEB AND NOT CMAKE_CROSSCOMPILING AND NOT LINDRA_SANITIZE)
  find_program(LINDRA_WASM_CXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  find_program(LINDRA_WASM_LD NAMES wasm-ld wasm-ld-16 wasm-ld-15 wasm-ld-14)
  find_program(LINDRA_WASM_OPT NAMES wasm-opt)
  find_program(LINDRA_GZIP NAMES gzip)
  set(LINDRA_WEB_TOOLCHAIN FALSE)
  if(LINDRA_WASM_CXX AND LINDRA_WASM_LD AND LINDRA_WASM_OPT AND LINDRA_GZIP AND EXISTS ${LINDRA_WEB_FONT})
    set(probe ${LINDRA_WEB_BUILD_DIR}/probe.cc)
    file(WRITE ${probe} "int Probe(int x) { return x + 1; }\n")
    execute_process(
      COMMAND ${LINDRA_WASM_CXX} --target=wasm32 -msimd128 -ffreestanding -nostdlib -c ${probe} -o ${probe}.o
      RESULT_VARIABLE compiled OUTPUT_QUIET ERROR_QUIET)
    if(compiled EQUAL 0)
      set(LINDRA_WEB_TOOLCHAIN TRUE)
    endif()
  endif()
  if(NOT LINDRA_WEB_TOOLCHAIN)
    message(STATUS "The page: clang (wasm32), wasm-ld (lld), wasm-opt (binaryen), gzip or "
                   "${LINDRA_WEB_FONT} (console-data) not available; not built")
  endif()
endif()

if(LINDRA_WEB_TOOLCHAIN)
  set(LINDRA_WEB_CXX_FLAGS
    --target=wasm32 -std=c++20 -Wall -Wextra -ffreestanding -nostdlib -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -mbulk-memory -msimd128 -ffunction-sections -fdata-sections -Oz
    -I${PROJECT_SOURCE_DIR}/src)
  file(GLOB LINDRA_WEB_HOST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/*.cc)
  list(FILTER LINDRA_WEB_HOST_SOURCES EXCLUDE REGEX "(_test|/page_pack)\\.cc$")
  list(APPEND LINDRA_WEB_HOST_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/no_libc/support.cc)

  set(web_objects)
  foreach(source IN LISTS CORE_SOURCES PLATFORM_SHARED_SOURCES LINDRA_WEB_HOST_SOURCES)
    lindra_object_of(${source} ${LINDRA_WEB_BUILD_DIR} .o)
    lindra_compile_object(${LINDRA_WASM_CXX} ${object_source} ${object_file} WebAssembly
                          ${LINDRA_WEB_CXX_FLAGS})
    list(APPEND web_objects ${object_file})
  endforeach()

  # A fixed memory of 4 MiB: the stack, the text files' buffers and the
  # screen; the files themselves are the page's.  The keys and the page's
  # pauses are the calls that wait (asyncify-imports).
  set(linked ${LINDRA_WEB_BUILD_DIR}/lindra-linked.wasm)
  set(wasm ${LINDRA_WEB_BUILD_DIR}/lindra.wasm)
  add_custom_command(
    OUTPUT ${wasm}
    COMMAND ${LINDRA_WASM_LD} --no-entry --gc-sections -z stack-size=131072
            --initial-memory=4194304 --max-memory=4194304 -o ${linked} ${web_objects}
    COMMAND ${LINDRA_WASM_OPT} -Oz --enable-bulk-memory --enable-simd --asyncify
            --pass-arg=asyncify-imports@env.page_wait_key,env.page_yield,env.page_open ${linked} -o ${wasm}
    DEPENDS ${web_objects}
    COMMENT "Linking lindra.wasm"
    VERBATIM)

  # The build machine's tool that puts the WebAssembly and the font in the
  # page's script.
  add_executable(lindra_page_pack src/platform/web/page_pack.cc)
  target_link_libraries(lindra_page_pack PRIVATE lindra_platform)

  set(font ${LINDRA_WEB_BUILD_DIR}/font.psf)
  add_custom_command(
    OUTPUT ${font}
    COMMAND sh -c "${LINDRA_GZIP} -dc \"$0\" > \"$1\"" ${LINDRA_WEB_FONT} ${font}
    DEPENDS ${LINDRA_WEB_FONT}
    COMMENT "Unpacking the screen's font"
    VERBATIM)

  set(page_files ${LINDRA_WEB_DIR}/index.html ${LINDRA_WEB_DIR}/lindra.css)
  add_custom_command(
    OUTPUT ${LINDRA_WEB_DIR}/lindra.js ${page_files} ${LINDRA_WEB_DIR}/font-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LINDRA_WEB_DIR}
    COMMAND lindra_page_pack ${LINDRA_WEB_PAGE_SOURCE}/lindra.js ${wasm} ${font}
            ${LINDRA_WEB_DIR}/lindra.js
    COMMAND ${CMAKE_COMMAND} -E copy ${LINDRA_WEB_PAGE_SOURCE}/index.html
            ${LINDRA_WEB_PAGE_SOURCE}/lindra.css ${LINDRA_WEB_DIR}
    COMMAND sh -c "cat \"$0\" /usr/share/common-licenses/GPL-2 > \"$1\""
            ${LINDRA_WEB_PAGE_SOURCE}/font-NOTICE.txt ${LINDRA_WEB_DIR}/font-LICENSE.txt
    DEPENDS lindra_page_pack ${wasm} ${font} ${LINDRA_WEB_PAGE_SOURCE}/lindra.js
            ${LINDRA_WEB_PAGE_SOURCE}/index.html ${LINDRA_WEB_PAGE_SOURCE}/lindra.css
            ${LINDRA_WEB_PAGE_SOURCE}/font-NOTICE.txt
    COMMENT "Making the page in web/"
    VERBATIM)
  add_custom_target(lindra_web ALL DEPENDS ${LINDRA_WEB_DIR}/lindra.js)
endif()

if(LINDRA_TESTS)
  # The page's own rules, on the build machine: its keys and pastes.
  add_executable(lindra_web_unit_tests src/platform/web/web_keys.cc src/platform/web/web_keys_test.cc)
  target_link_libraries(lindra_web_unit_tests PRIVATE lindra_platform GTest::gtest_main)
  gtest_discover_tests(lindra_web_unit_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()

if(LINDRA_TESTS AND LINDRA_WEB_TOOLCHAIN)
  # The page in real browsers: Debian's chromium and firefox-esr driven by puppeteer-core
  # (tests/web/node_modules, from `npm ci --prefix tests/web`), over a static
  # server on 127.0.0.1 and from file://, against the native programs.  It
  # is skipped, saying why, when node, both browsers or puppeteer-core is
  # missing; a browser that is missing is skipped alone.
  find_program(LINDRA_NODE NAMES node nodejs)
  find_program(LINDRA_CHROMIUM NAMES chromium chromium-browser)
  find_program(LINDRA_FIREFOX NAMES firefox-esr firefox)
  set(node ${LINDRA_NODE})
  if(NOT LINDRA_NODE)
    set(node "")
  endif()
  add_test(NAME web.page
           COMMAND sh -c "[ -n \"$0\" ] || { echo 'node not found: the page tests are skipped'; exit 77; }; exec \"$0\" \"$1\""
                   "${node}" ${PROJECT_SOURCE_DIR}/tests/web/page_test.mjs)
  # Alone: a browser and files of 100 MB would slow the tests beside it.
  set_tests_properties(web.page PROPERTIES
    SKIP_RETURN_CODE 77
    RUN_SERIAL TRUE
    TIMEOUT 600
    ENVIRONMENT "LINDRA_WEB_DIR=${LINDRA_WEB_DIR};LINDRA_PROGRAM=$<TARGET_FILE:lindra>;LINDRA_BATCH=$<TARGET_FILE:lindra-batch>;LINDRA_CHROMIUM=${LINDRA_CHROMIUM};LINDRA_FIREFOX=${LINDRA_FIREFOX};LINDRA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LINDRA_WEB_TEST_OUT=${CMAKE_BINARY_DIR}/web-test")
endif()
