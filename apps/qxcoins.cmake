# qxcoins counts the coins of scikit-image's sample photograph after an
# adaptive threshold, clean-up and a split of touching coins (`make demo`).
if(TARGET morfo AND TARGET porta AND TARGET survo)
  add_executable(qxcoins ${CMAKE_CURRENT_LIST_DIR}/qxcoins/main.c)
  target_link_libraries(qxcoins PRIVATE qxdemo morfo survo porta pixo envo heapo)
  target_include_directories(qxcoins PRIVATE ${QX_INCLUDE_DIR})
endif()
