# Time limits for the tests whose inputs made the reader or the weld run for minutes (the
# results alone would not show it); read by CTest after the discovered tests are defined.
set_tests_properties(WeldBound.RingCentredOnTheOriginInTheYZPlane
  WeldBound.FiftyMegabytesOfRandomBytes HostileBinary.SolidFollowedByAGigabyteOfZeros
  HostileBinary.ZerosThatFormWholeRecordsTakeNoMemory PROPERTIES TIMEOUT 60)
# 40,000 images took over a minute and a half; they take a tenth of a second now.
set_tests_properties(HostileBinary.ManyConcatenatedImagesAreSizedOnce PROPERTIES TIMEOUT 20)
