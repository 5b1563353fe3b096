# The version resource of a program. Linux has no resource section, so the build
# writes the resource text into an ELF section of its own, ".vornversion", of the
# linked program file; appversion/platform/VersionResource reads it back at run time.
function(vorn_add_version_resource target resourceText)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${resourceText})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --add-section .vornversion=${resourceText}
                $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
