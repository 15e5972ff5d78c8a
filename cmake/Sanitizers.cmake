# VORNIQUE_SANITIZE=address,undefined  or  VORNIQUE_SANITIZE=thread
if(VORNIQUE_SANITIZE)
    set(_vornique_san_flags -fsanitize=${VORNIQUE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${_vornique_san_flags})
    add_link_options(-fsanitize=${VORNIQUE_SANITIZE})
endif()
