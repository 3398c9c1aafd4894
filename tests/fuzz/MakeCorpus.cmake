# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the fuzz targets' seed corpus in CORPUS, one folder per target of TARGETS (given with
# commas): the target's own seeds from SEEDS/<target>/, and every page (*.html) in PAGES behind a
# first byte of 16, which the targets take as the size of each read less one (17 bytes a read).
# Made afresh each time, so a page removed from PAGES leaves the corpus too.
# cmake -DTARGETS=a,b -DSEEDS=... -DPAGES=... -DCORPUS=... -P MakeCorpus.cmake
file(REMOVE_RECURSE "${CORPUS}")
string(REPLACE "," ";" targets "${TARGETS}")
file(GLOB pages "${PAGES}/*.html")
set(readSize "${CORPUS}/read-size")
string(ASCII 16 byte)
file(WRITE "${readSize}" "${byte}")
foreach(target IN LISTS targets)
    file(GLOB seeds "${SEEDS}/${target}/*")
    file(COPY ${seeds} DESTINATION "${CORPUS}/${target}")
    foreach(page IN LISTS pages)
        get_filename_component(name "${page}" NAME)
        # cat copies the page's bytes as they are, whatever they hold.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${readSize}" "${page}"
                        OUTPUT_FILE "${CORPUS}/${target}/fixture-${name}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endforeach()
file(REMOVE "${readSize}")
