// The value interfaces of the 17 kinds in kind order, for code that repeats one line per kind.
// Unqualified, so inside a layer's namespace each name is that layer's interface.
#pragma once

#define LYX_FOR_EACH_VALUE_INTERFACE(X)                                                                       \
  X(NilValue)                                                                                                 \
  X(ScalarValue<bool>)                                                                                        \
  X(ScalarValue<unsigned char>)                                                                               \
  X(ScalarValue<signed char>)                                                                                 \
  X(ScalarValue<unsigned short>)                                                                              \
  X(ScalarValue<short>)                                                                                       \
  X(ScalarValue<unsigned int>)                                                                                \
  X(ScalarValue<int>)                                                                                         \
  X(ScalarValue<unsigned long long>)                                                                          \
  X(ScalarValue<long long>)                                                                                   \
  X(ScalarValue<double>)                                                                                      \
  X(ComplexValue<::Lyx::ByteArray>)                                                                           \
  X(ComplexValue<::Common::Guid>)                                                                             \
  X(ComplexValue<::Common::String>)                                                                           \
  X(ComplexValue<::Common::Error>)                                                                            \
  X(ArrayValue)                                                                                               \
  X(CompositeValue)
