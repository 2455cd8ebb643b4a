# Builds the Debian package from the build tree, unpacks its files into a scratch root
# and runs the tool from there, as a person would after installing it.
#   cmake -DCPACK=<cpack> -DBUILD=<build dir> -DSCRATCH=<dir> -P package_test.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/root ${SCRATCH}/home)

execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${SCRATCH}/deb
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB debs ${SCRATCH}/deb/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb -x ${debs} ${SCRATCH}/root RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed: ${out}")
endif()
execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libqt6core6")
    message(FATAL_ERROR "the package does not depend on Qt: ${depends}")
endif()

set(root ${SCRATCH}/root/usr)
foreach(f bin/qel bin/qel-sim bin/qel-host lib/libqelio32.so include/qelio32/qelio32.h
          include/qelio32/qelio32_hooks.h lib/pkgconfig/qelio32.pc lib/qel/qel-host
          lib/qel/libqelio32.so lib/qel/Plugins/Norvane-QEL.out.so
          lib/udev/rules.d/70-dmx-qel.rules share/man/man1/qel.1 share/man/man1/qel-sim.1
          share/man/man1/qel-host.1)
    if(NOT EXISTS ${root}/${f})
        message(FATAL_ERROR "the package has no ${f}")
    endif()
endforeach()

# The unpacked tool, with nothing of the build tree on its paths, no display and an
# empty home: it must find the unpacked library by itself.
set(clean env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH
    -u QELIO32_DRIVER -u QELIO32_PORTS HOME=${SCRATCH}/home XDG_CONFIG_HOME=${SCRATCH}/home)
execute_process(COMMAND ${clean} ${root}/bin/qel --simulate info --json
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"name\": \"DMX-QEL\"")
    message(FATAL_ERROR "qel --simulate info from the scratch root: ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND ${clean} ${root}/bin/qel --simulate discover
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "7FF1:00000575")
    message(FATAL_ERROR "qel --simulate discover from the scratch root: ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND ${clean} LD_DEBUG=libs ${root}/bin/qel --simulate ports
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE trace)
string(REGEX MATCH "calling init: [^\n]*libqelio32.so" bound "${trace}")
if(NOT rc EQUAL 0 OR NOT bound MATCHES "^calling init: ${SCRATCH}/root/")
    message(FATAL_ERROR "qel did not bind the unpacked library: ${bound}\n${out}")
endif()

# The unpacked host finds its plugin beside it, and the plugin the unpacked library.
execute_process(COMMAND ${clean} QT_QPA_PLATFORM=offscreen LD_DEBUG=libs ${root}/bin/qel-host
                        --simulate --batch --loopback --settings ${SCRATCH}/home
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE trace)
string(REGEX MATCH "calling init: [^\n]*libqelio32.so" bound "${trace}")
if(NOT rc EQUAL 0 OR NOT bound MATCHES "^calling init: ${SCRATCH}/root/usr/lib/qel/")
    message(FATAL_ERROR "qel-host from the scratch root: ${rc} ${bound}\n${out}")
endif()

# pkg-config finds the unpacked library and headers through the relocatable .pc file.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    execute_process(COMMAND env PKG_CONFIG_PATH=${root}/lib/pkgconfig ${PKG_CONFIG}
                            --cflags --libs qelio32
                    RESULT_VARIABLE rc OUTPUT_VARIABLE flags)
    string(REGEX MATCH "-I([^ \n]+)" include "${flags}")
    string(REGEX MATCH "-L([^ \n]+)" libdir "${flags}")
    if(NOT rc EQUAL 0 OR NOT flags MATCHES "-lqelio32")
        message(FATAL_ERROR "pkg-config qelio32: ${flags}")
    endif()
    string(REGEX REPLACE "^-I" "" include "${include}")
    string(REGEX REPLACE "^-L" "" libdir "${libdir}")
    if(NOT EXISTS ${include}/qelio32/qelio32.h OR NOT EXISTS ${libdir}/libqelio32.so)
        message(FATAL_ERROR "pkg-config qelio32 points elsewhere: ${flags}")
    endif()
endif()
message(STATUS "package ${debs} runs from ${SCRATCH}/root")
