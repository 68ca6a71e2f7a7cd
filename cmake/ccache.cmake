# Compiles through ccache where it is installed: a second build of the same
# sources (a fresh clone, a build folder made anew, CI's next run) takes its
# objects from the cache.  A launcher given on the command line is kept;
# -DFALDMARK_CCACHE=OFF compiles without it.
option(FALDMARK_CCACHE "Compile through ccache when it is installed" ON)
if(FALDMARK_CCACHE)
  find_program(FALDMARK_CCACHE_PROGRAM ccache)
  mark_as_advanced(FALDMARK_CCACHE_PROGRAM)
  if(FALDMARK_CCACHE_PROGRAM)
    foreach(lang C CXX)
      if(NOT CMAKE_${lang}_COMPILER_LAUNCHER)
        set(CMAKE_${lang}_COMPILER_LAUNCHER ${FALDMARK_CCACHE_PROGRAM})
      endif()
    endforeach()
  endif()
endif()
