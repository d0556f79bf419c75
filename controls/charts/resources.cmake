# Cursors compiled into the chart library; drawn by resources/draw_cursors.py.
skarvel_add_resources(charts
  CURHAND ${CMAKE_CURRENT_LIST_DIR}/resources/CURHAND.cur
  CURZOOMW ${CMAKE_CURRENT_LIST_DIR}/resources/CURZOOMW.cur
  CURZOOMD ${CMAKE_CURRENT_LIST_DIR}/resources/CURZOOMD.cur
  CURZOOMP ${CMAKE_CURRENT_LIST_DIR}/resources/CURZOOMP.cur
)
