# Compiler settings shared by every target of the build.

function(vorlapan_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra>)
    # Optimising, GCC 12 reports an overlapping memcpy inside std::string's
    # operator+ (GCC bug 105329) where there is none.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
    endif()
endfunction()

if(VORLAPAN_SANITIZE AND VORLAPAN_FUZZ)
    message(FATAL_ERROR "VORLAPAN_FUZZ already builds with the sanitizers")
endif()

if(VORLAPAN_SANITIZE)
    # Fatal on the first report, so that a test with undefined behaviour fails.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VORLAPAN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzzers need clang (preset fuzz)")
    endif()
    # The code under test gets the coverage instrumentation and the sanitizers;
    # only the fuzzer executables link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# libstdc++ 12 declares std::expected only when __cpp_concepts >= 202002L.
# Clang implements the missing piece (conditionally trivial special members)
# from version 16 on, yet still reports 201907L, so vouch for it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    include(CheckCXXSourceCompiles)
    set(vorlapan_expected_probe [[
        #include <expected>
        #include <string>
        std::expected<int, std::string> half(int x) {
            if (x % 2) return std::unexpected<std::string>("odd");
            return x / 2;
        }
        int main() { auto r = half(4); return r ? *r - 2 : 1; }
    ]])
    set(CMAKE_REQUIRED_FLAGS -std=c++2b)
    check_cxx_source_compiles("${vorlapan_expected_probe}" VORLAPAN_HAS_EXPECTED)
    if(NOT VORLAPAN_HAS_EXPECTED)
        set(CMAKE_REQUIRED_FLAGS "-std=c++2b -D__cpp_concepts=202002L -Wno-macro-redefined")
        check_cxx_source_compiles("${vorlapan_expected_probe}" VORLAPAN_HAS_EXPECTED_WITH_CONCEPTS)
        if(NOT VORLAPAN_HAS_EXPECTED_WITH_CONCEPTS)
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION} "
                "cannot compile libstdc++'s <expected>; use clang 16 or newer")
        endif()
        add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L>
                            $<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined>)
    endif()
    unset(CMAKE_REQUIRED_FLAGS)
endif()

# A Windows executable of ours: wide-character API, Windows 10 declarations,
# no min/max macros, and the resource scripts' own folder on the resource
# include path.
function(vorlapan_windows_settings target)
    target_compile_definitions(${target} PRIVATE
        UNICODE _UNICODE NOMINMAX WINVER=0x0A00 _WIN32_WINNT=0x0A00)
    target_include_directories(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/resources>)
endfunction()
