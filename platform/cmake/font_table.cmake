# Turns the installed PSF1 console font (gzip-compressed, 256 glyphs of 8x16)
# into a C++ table for the display.  Run as:
#   cmake -DPSF=<font.psf.gz> -DOUT=<table.cpp> -P font_table.cmake
# Fails the build with a clear message when the font is missing or is not
# the expected kind.

if(NOT DEFINED PSF OR NOT DEFINED OUT)
  message(FATAL_ERROR "font_table.cmake: PSF and OUT must be given")
endif()
if(NOT EXISTS "${PSF}")
  message(FATAL_ERROR "font_table.cmake: font ${PSF} not found (Debian package console-data)")
endif()

find_program(GZIP_EXE gzip)
if(NOT GZIP_EXE)
  message(FATAL_ERROR "font_table.cmake: gzip is needed to unpack ${PSF}")
endif()

set(raw "${OUT}.psf.tmp")
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(COMMAND "${GZIP_EXE}" -dc "${PSF}"
                OUTPUT_FILE "${raw}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${raw}")
  message(FATAL_ERROR "font_table.cmake: cannot unpack ${PSF} (gzip: ${rc})")
endif()

file(READ "${raw}" hex HEX)
file(REMOVE "${raw}")
string(TOLOWER "${hex}" hex)
string(LENGTH "${hex}" hex_len)
# Header (4 bytes) + 256 glyphs x 16 bytes.
math(EXPR need "2 * (4 + 256 * 16)")
if(hex_len LESS need)
  message(FATAL_ERROR "font_table.cmake: ${PSF} is too short for a 256-glyph 8x16 font")
endif()
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 4 2 mode)
string(SUBSTRING "${hex}" 6 2 height)
if(NOT magic STREQUAL "3604")
  message(FATAL_ERROR "font_table.cmake: ${PSF} is not a PSF1 font (magic ${magic})")
endif()
if(NOT height STREQUAL "10")
  message(FATAL_ERROR "font_table.cmake: ${PSF} glyphs are not 16 rows high (0x${height})")
endif()
math(EXPR mode_bits "0x${mode}")
math(EXPR has512 "${mode_bits} & 1")
if(has512)
  message(FATAL_ERROR "font_table.cmake: ${PSF} has 512 glyphs, 256 expected")
endif()

math(EXPR glyph_hex "256 * 16 * 2")
string(SUBSTRING "${hex}" 8 ${glyph_hex} hex_glyphs)
# One glyph (16 bytes = 32 hex digits) per line.
set(glyphs "")
foreach(i RANGE 255)
  math(EXPR at "${i} * 32")
  string(SUBSTRING "${hex_glyphs}" ${at} 32 g)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," g "${g}")
  string(APPEND glyphs "  {${g}},\n")
endforeach()

set(text "// Generated at build time from ${PSF}; do not edit.\n")
string(APPEND text "namespace plat::detail {\n")
string(APPEND text "extern const unsigned char kFont8x16[256][16];\n")
string(APPEND text "const unsigned char kFont8x16[256][16] = {\n${glyphs}};\n")
string(APPEND text "}  // namespace plat::detail\n")

# Rewrite only when the content changes, so that dependants do not rebuild.
set(tmp_out "${OUT}.tmp")
file(WRITE "${tmp_out}" "${text}")
file(COPY_FILE "${tmp_out}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp_out}")
