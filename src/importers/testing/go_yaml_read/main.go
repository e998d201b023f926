// go-yaml v2 on many files in one process, as the Beats read their
// configuration: yaml.Unmarshal of the whole file into an interface{} (its
// first document), then the configuration library's rule that every key,
// at every depth, is a text.
//
// Reads JSON lines from stdin, {"id": N, "data": BASE64}, and writes one
// JSON line for each, {"id": N, "value": V} or {"id": N, "error": TEXT}. A
// value keeps its Go type: a float64 is {"$float": TEXT}, a string that is
// not UTF-8 {"$bytes": BASE64}, a map {"$hash": [[KEY, V], ...]}, any other
// type {"$object": TYPE, "text": TEXT}.
package main

import (
	"bufio"
	"encoding/base64"
	"encoding/json"
	"fmt"
	"os"
	"sort"
	"strconv"
	"unicode/utf8"

	"gopkg.in/yaml.v2"
)

type request struct {
	ID   int64  `json:"id"`
	Data string `json:"data"`
}

type keyError struct{ text string }

func (e keyError) Error() string { return e.text }

func encoded(value interface{}, path string) (interface{}, error) {
	switch v := value.(type) {
	case map[interface{}]interface{}:
		pairs := make([][2]interface{}, 0, len(v))
		for key, item := range v {
			text, ok := key.(string)
			if !ok {
				return nil, keyError{fmt.Sprintf("%s: the key %v is a %T, not a text", path, key, key)}
			}
			inner, err := encoded(item, path+"."+text)
			if err != nil {
				return nil, err
			}
			pairs = append(pairs, [2]interface{}{text, inner})
		}
		sort.Slice(pairs, func(i, j int) bool { return pairs[i][0].(string) < pairs[j][0].(string) })
		return map[string]interface{}{"$hash": pairs}, nil
	case []interface{}:
		items := make([]interface{}, len(v))
		for i, item := range v {
			inner, err := encoded(item, fmt.Sprintf("%s[%d]", path, i))
			if err != nil {
				return nil, err
			}
			items[i] = inner
		}
		return items, nil
	case string:
		if !utf8.ValidString(v) {
			return map[string]interface{}{"$bytes": base64.StdEncoding.EncodeToString([]byte(v))}, nil
		}
		return v, nil
	case float64:
		return map[string]interface{}{"$float": strconv.FormatFloat(v, 'g', -1, 64)}, nil
	case int, int64, uint64, bool, nil:
		return v, nil
	default:
		return map[string]interface{}{"$object": fmt.Sprintf("%T", v), "text": fmt.Sprint(v)}, nil
	}
}

type valueAnswer struct {
	ID    int64       `json:"id"`
	Value interface{} `json:"value"`
}

type errorAnswer struct {
	ID    int64  `json:"id"`
	Error string `json:"error"`
}

func read(id int64, data []byte) interface{} {
	var document interface{}
	if err := yaml.Unmarshal(data, &document); err != nil {
		return errorAnswer{id, err.Error()}
	}
	value, err := encoded(document, "$")
	if err != nil {
		return errorAnswer{id, err.Error()}
	}
	return valueAnswer{id, value}
}

func main() {
	in := bufio.NewReader(os.Stdin)
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	for {
		line, err := in.ReadBytes('\n')
		if len(line) > 0 {
			var req request
			if jerr := json.Unmarshal(line, &req); jerr != nil {
				fmt.Fprintln(os.Stderr, "go_yaml_read:", jerr)
				os.Exit(2)
			}
			data, derr := base64.StdEncoding.DecodeString(req.Data)
			if derr != nil {
				fmt.Fprintln(os.Stderr, "go_yaml_read:", derr)
				os.Exit(2)
			}
			text, _ := json.Marshal(read(req.ID, data))
			out.Write(text)
			out.WriteByte('\n')
			out.Flush()
		}
		if err != nil {
			return
		}
	}
}
