;; Already exports a global under the name the fuel counter is exported as.
(module
  (global (export "__wick_fuel") (mut i64) (i64.const 5))
  (memory (export "memory") 1)
  (func (export "_start")))
