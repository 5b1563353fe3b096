# Exports exactly the pinned release keys that the given keyrings hold into
# OUTPUT, with gpg in a temporary home of its own, and checks each exported
# key against its pinned fingerprint. A pinned key that no keyring holds is
# skipped with a message: the build goes on without it.
#   cmake -DLIST=release-keys.tsv -DKEYRINGS="a.gpg;b.gpg" -DOUTPUT=keys.gpg -P ...
cmake_minimum_required(VERSION 3.25)

file(REMOVE ${OUTPUT})
find_program(GPG gpg)
if(NOT GPG)
    message(WARNING "gpg (package gnupg) is missing: the program ships no release keys")
    file(TOUCH ${OUTPUT})
    return()
endif()

string(RANDOM LENGTH 12 suffix)
set(home ${OUTPUT}.home-${suffix})
file(MAKE_DIRECTORY ${home})
file(CHMOD ${home} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(gpg ${GPG} --homedir ${home} --batch --quiet --no-auto-check-trustdb)

foreach(keyring ${KEYRINGS})
    if(EXISTS ${keyring})
        execute_process(COMMAND ${gpg} --import ${keyring} RESULT_VARIABLE ignored
                        OUTPUT_QUIET ERROR_QUIET)
    else()
        message(STATUS "${keyring} is not installed: its release keys are not shipped")
    endif()
endforeach()

file(STRINGS ${LIST} lines REGEX "^[0-9A-F]+\t")
set(shipped)
foreach(line ${lines})
    string(REGEX MATCH "^[0-9A-F]+" fingerprint "${line}")
    set(exported ${home}/${fingerprint}.gpg)
    execute_process(COMMAND ${gpg} --export --output ${exported} ${fingerprint}
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${exported})
        message(STATUS "Release key ${fingerprint} is in no keyring package: not shipped")
        continue()
    endif()
    # Exactly one primary key, with the pinned fingerprint.
    execute_process(COMMAND ${gpg} --with-colons --show-keys ${exported}
                    OUTPUT_VARIABLE listing ERROR_QUIET)
    string(REGEX MATCHALL "(^|\n)pub:[^\n]*\nfpr:::::::::[0-9A-F]+" primaries "${listing}")
    list(LENGTH primaries count)
    if(NOT count EQUAL 1 OR NOT primaries MATCHES "fpr:::::::::${fingerprint}$")
        file(REMOVE_RECURSE ${home})
        message(FATAL_ERROR "The key exported for ${fingerprint} is not that key")
    endif()
    list(APPEND shipped ${fingerprint})
endforeach()

if(shipped)
    execute_process(COMMAND ${gpg} --export --output ${OUTPUT} ${shipped} RESULT_VARIABLE failed)
    if(failed)
        file(REMOVE_RECURSE ${home})
        message(FATAL_ERROR "gpg could not export the release keys")
    endif()
else()
    file(TOUCH ${OUTPUT})
endif()
find_program(GPGCONF gpgconf)
if(GPGCONF)
    execute_process(COMMAND ${GPGCONF} --homedir ${home} --kill all OUTPUT_QUIET ERROR_QUIET)
endif()
file(REMOVE_RECURSE ${home})
list(LENGTH shipped count)
message(STATUS "The program's keyring holds ${count} release keys")
