# Time limits for the tests whose inputs made the reader or the weld run for minutes (the
# results alone would not show it); read by CTest after the discovered tests are defined.
set_tests_properties(WeldBound.RingCentredOnTheOriginInTheYZPlane
  WeldBound.FiftyMegabytesOfRandomBytes HostileBinary.SolidFollowedByAGigabyteOfZeros
  HostileBinary.ZerosThatFormWholeRecordsTakeNoMemory PROPERTIES TIMEOUT 60)
# 40,000 images took over a minute and a half; they take a tenth of a second now.
set_tests_properties(HostileBinary.ManyConcatenatedImagesAreSizedOnce PROPERTIES TIMEOUT 20)
# The model figures on inputs built to make them quadratic or greedy: the figures take a fraction
# of a second on each; the plain reference beside the random bytes takes some seconds more.
set_tests_properties(HostileMesh.OneFacetRepeatedSoThatEveryEdgeIsNonManifold
  HostileMesh.AMillionSeparateFacetsAreAMillionShells HostileMesh.FiftyMegabytesOfRandomBytes
  PROPERTIES TIMEOUT 60)
