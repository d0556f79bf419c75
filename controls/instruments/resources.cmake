# Pictures and cursors compiled into the instruments library; drawn by the scripts in resources/.
skarvel_add_resources(instruments
  BMCOUNTER ${CMAKE_CURRENT_LIST_DIR}/resources/BMCOUNTER.bmp
  VRCURSORHANDPOINT ${CMAKE_CURRENT_LIST_DIR}/resources/VRCURSORHANDPOINT.cur
  VRTB_HORI ${CMAKE_CURRENT_LIST_DIR}/resources/VRTB_HORI.bmp
  VRTB_VERT ${CMAKE_CURRENT_LIST_DIR}/resources/VRTB_VERT.bmp
  IMAGESOFF ${CMAKE_CURRENT_LIST_DIR}/resources/IMAGESOFF.bmp
  IMAGESON ${CMAKE_CURRENT_LIST_DIR}/resources/IMAGESON.bmp
)
